scene X_3022 DoorScene1
