scene X_6001 SceneBoss1b
