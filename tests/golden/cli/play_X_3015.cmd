play X_3015
