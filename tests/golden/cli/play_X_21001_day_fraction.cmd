play X_21001 --day 2.5
