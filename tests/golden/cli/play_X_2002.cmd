play X_2002
