load X_3843
