play X_5007
