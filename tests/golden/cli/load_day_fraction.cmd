load X_1015 --day -1.5 --story 0
