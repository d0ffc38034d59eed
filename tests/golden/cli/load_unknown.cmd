load X_77777
