load X_3861
