play X_3866
