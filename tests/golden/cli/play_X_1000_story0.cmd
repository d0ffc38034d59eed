play X_1000 --story 0
