scene X_3800 DoorScene1
