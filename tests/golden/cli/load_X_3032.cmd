load X_3032
