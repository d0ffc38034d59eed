play X_6001 --day 8
