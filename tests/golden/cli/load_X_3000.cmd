load X_3000
