load X_3811
