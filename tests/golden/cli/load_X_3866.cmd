load X_3866
