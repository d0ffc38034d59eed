play X_1119
