play X_1004
