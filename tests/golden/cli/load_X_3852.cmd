load X_3852
