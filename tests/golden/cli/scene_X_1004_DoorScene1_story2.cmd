scene X_1004 DoorScene1 --story 2
