load X_6000 --day -1
