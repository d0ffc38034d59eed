load X_3026
