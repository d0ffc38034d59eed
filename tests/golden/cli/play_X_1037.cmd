play X_1037
