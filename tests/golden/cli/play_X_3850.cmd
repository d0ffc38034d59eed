play X_3850
