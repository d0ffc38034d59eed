play X_3504
