play X_3512 --time-out
