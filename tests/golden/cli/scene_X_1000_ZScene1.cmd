scene X_1000 ZScene1
