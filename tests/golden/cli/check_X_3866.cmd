check X_3866
