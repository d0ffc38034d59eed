load X_3822
