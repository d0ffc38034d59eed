load X_2004
