run X_3866 tests/scenarios/door_and_boss.scenario
