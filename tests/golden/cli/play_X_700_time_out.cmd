play X_700 --time-out
