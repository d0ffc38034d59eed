load X_1003 --story 0
