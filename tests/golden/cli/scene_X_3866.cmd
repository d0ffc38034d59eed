scene X_3866 SceneBoss1
