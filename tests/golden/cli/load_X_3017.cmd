load X_3017
