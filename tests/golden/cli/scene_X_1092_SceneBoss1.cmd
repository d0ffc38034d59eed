scene X_1092 SceneBoss1
