play X_6002 --day 2.5
