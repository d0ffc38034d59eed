run X_1015 tests/scenarios/bad_line.scenario
