scene X_3030 SceneBoss1
