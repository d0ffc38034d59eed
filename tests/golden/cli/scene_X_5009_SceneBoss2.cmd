scene X_5009 SceneBoss2
