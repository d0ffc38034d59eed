load X_3800
