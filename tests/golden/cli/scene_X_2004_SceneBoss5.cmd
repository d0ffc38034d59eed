scene X_2004 SceneBoss5
