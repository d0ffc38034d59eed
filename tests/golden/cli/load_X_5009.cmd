load X_5009
