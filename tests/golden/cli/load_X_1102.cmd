load X_1102
