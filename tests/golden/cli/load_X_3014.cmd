load X_3014
