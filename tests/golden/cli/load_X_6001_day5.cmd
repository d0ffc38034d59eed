load X_6001 --day 5
