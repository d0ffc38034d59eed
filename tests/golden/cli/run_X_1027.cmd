run X_1027 tests/scenarios/door_and_boss.scenario
