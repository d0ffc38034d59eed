load X_21000 --day 9
