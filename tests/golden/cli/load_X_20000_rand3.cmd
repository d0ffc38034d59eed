load X_20000 --rand 3
