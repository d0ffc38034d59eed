scene X_3800 SceneBoss1
