load ../X_1015
