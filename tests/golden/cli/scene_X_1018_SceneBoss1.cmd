scene X_1018 SceneBoss1
