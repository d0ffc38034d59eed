scene X_5004 DoorScene2
