load X_3833
